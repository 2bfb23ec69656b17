Create Table "TypePerson" (
    "ID_TypePerson" Int Not Null,
    "Groupe" VarChar(10),
    "Number" VarChar(10),
    "Name" VarChar(255),
    Constraint "PR_TypePerson" Primary Key ("ID_TypePerson")
);
