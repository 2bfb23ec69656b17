Create Table "TypeLegal" (
    "ID_TypeLegal" Int Not Null,
    "Groupe" VarChar(10),
    "Number" VarChar(10),
    "Name" VarChar(255),
    Constraint "PR_TypeLegal" Primary Key ("ID_TypeLegal")
);
