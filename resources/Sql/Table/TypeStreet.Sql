Create Table "TypeStreet" (
    "ID_TypeStreet" Int Not Null,
    "Name" VarChar(50),
    "NameSmall" VarChar(20),
    Constraint "PR_TypeStreet" Primary Key ("ID_TypeStreet")
);
