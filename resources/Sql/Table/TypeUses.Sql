Create Table "TypeUses" (
    "ID_TypeUses" Int Identity Not Null,
    "Groupe" VarChar(10),
    "Number" VarChar(10),
    "Name" VarChar(255),
    Constraint "PR_TypeUses" Primary Key ("ID_TypeUses")
);
Create Index "SE_TypeUses" On "TypeUses" ("Groupe", "Number");
