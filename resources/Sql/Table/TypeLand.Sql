Create Table "TypeLand" (
    "ID_TypeLand" Int Not Null,
    "Groupe" VarChar(10),
    "Number" VarChar(10),
    "Name" VarChar(255),
    "ID_Type" Int,
    Constraint "PR_TypeLand" Primary Key ("ID_TypeLand")
);
Create Index "SE_TypeLandGroupe" On "TypeLand" ("Groupe", "Number");
