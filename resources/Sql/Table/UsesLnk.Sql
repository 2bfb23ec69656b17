Create Table "UsesLnk" (
    "ID_Uses" Int Not Null,
    "ID_TypeUses" Int Not Null,
    Constraint "PR_UsesLnk" Primary Key ("ID_Uses", "ID_TypeUses")
);
