"""French, English and Spanish words Moroccans mix into Arabizi, in their own spelling.

Words that read as Darija in Arabizi (fin, had, men, sir, mal, bien...) are left
out: such a word is kept in Latin letters only when it is spelled the foreign
way and not a Darija word.
"""

FRENCH = """
merci bonjour bonsoir salut bisous bisou rendez-vous weekend vacances
aujourd'hui demain hier toujours jamais souvent parfois maintenant
d'accord exactement vraiment franchement normalement surtout heureusement
malheureusement absolument carrément simplement évidemment justement
voilà alors donc mais parce pourquoi comment quand combien beaucoup
très trop assez encore déjà aussi ensemble ailleurs partout
avec sans pour chez entre contre depuis pendant avant après
monsieur madame mademoiselle famille copain copine ami amie amis collègue
travail boulot bureau réunion stage entretien patron client service
école collège lycée université faculté cours examen examens diplôme
professeur prof élève étudiant étudiante classe devoir devoirs note notes
piscine sauce salade fromage poulet viande poisson légumes fruits dessert
gâteau chocolat café thé jus eau pain croissant sandwich frites pizza
restaurant hôtel magasin supermarché boutique pharmacie hôpital clinique
médecin docteur infirmier malade maladie médicament rendez-vous
voiture train avion bus métro taxi vélo moto route autoroute gare aéroport
maison appartement chambre cuisine salon salle toilettes jardin balcon
téléphone portable ordinateur internet wifi réseau connexion message
vidéo photo photos musique chanson film série émission télé télévision
match football équipe joueur stade championnat but buts
argent prix facture banque compte carte crédit paiement salaire
problème solution question réponse idée avis choix chance raison
anglais français espagnol arabe allemand italien langue
semaine mois année heure minute seconde matin soir nuit
lundi mardi mercredi jeudi vendredi samedi dimanche
janvier février mars avril mai juin juillet août septembre octobre novembre décembre
bien sûr bravo super génial magnifique parfait excellent horrible
grave normal bizarre possible impossible important intéressant
facile difficile gratuit cher pratique nouveau nouvelle ancien ancienne
content contente fatigué fatiguée malade pressé stressé
sortie soirée fête anniversaire mariage cadeau voyage
plage mer montagne campagne ville quartier centre village
police gendarme gouvernement ministre administration papiers
dossier formulaire document attestation certificat passeport
déjà-vu c'est quoi ça c'était vraiment tellement
bon bonne bonnes bons petit petite grand grande
commande livraison réduction promotion soldes
chef chauffeur serveur caissier vendeur ingénieur
formation projet entreprise société marché
excusez-moi pardon désolé désolée s'il plaît
"""

ENGLISH = """
weekend okay ok hello hi hey bye thanks thank please sorry welcome
yes yeah nope cool nice great awesome amazing perfect fine good bad
love like hate want need know think feel miss
friend friends family brother sister mom dad baby guys girl boy
party birthday wedding gift trip travel holiday
meeting deadline project team boss job work office business
school university college class course exam teacher student homework
phone mobile laptop computer internet online offline email wifi app
video photo selfie story post like comment share follow followers
music song movie series show game games player match goal
food burger pizza chicken sandwich coffee tea juice water
shopping store mall market price sale discount delivery order
money cash bank card account salary
problem question answer idea choice chance reason
english french spanish arabic
monday tuesday wednesday thursday friday saturday sunday
morning evening night today tomorrow yesterday week month year
really actually literally seriously basically maybe always never sometimes
happy sad tired busy ready sure crazy funny boring easy hard
beach sea city street home house room kitchen
the and but with without for from about because what when where why how
this that these those there here just very much many more less
sick hospital doctor medicine
ice cream toilet chef fashion style look
"""

SPANISH = """
bueno buena buenos buenas hola adios gracias vale claro
amigo amiga amigos hermano hermana madre padre familia
trabajo escuela casa calle ciudad playa mar
mañana tarde noche semana hoy ayer siempre nunca
mucho poco nada todo todos también pero porque cuando donde como
español inglés francés
dinero precio tienda mercado
coche autobús tren avión
comida pan agua leche pollo pescado carne
fiesta cumpleaños boda regalo
feliz triste cansado cansada bonito bonita guapo guapa
perfecto genial vamos venga tranquilo tranquila
señor señora chico chica niño niña
"""


def words(text):
    return text.split()
