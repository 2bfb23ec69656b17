Create Table "TypePlace" (
    "ID_TypePlace" Int Not Null,
    "NameSmall" VarChar(1),
    "Name" VarChar(50),
    Constraint "PR_TypePlace" Primary Key ("ID_TypePlace")
);
