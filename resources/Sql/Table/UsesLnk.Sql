Create Table "UsesLnk" (
    "ID_Uses" Int Not Null,
    "ID_TypeUses" Int Not Null,
    Constraint "PR_UsesLnk" Primary Key ("ID_Uses", "ID_TypeUses")
);
Create Index "SE_UsesLnk_Type" On "UsesLnk" ("ID_TypeUses");
