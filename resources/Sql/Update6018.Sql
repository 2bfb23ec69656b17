-- Land categories are ordered by their line of the statistical form.
Create Index If Not Exists "SE_TypeLandGroupe" On "TypeLand" ("Groupe", "Number");
