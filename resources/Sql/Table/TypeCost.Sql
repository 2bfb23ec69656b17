Create Table "TypeCost" (
    "ID_TypeCost" Int Not Null,
    "NameSmall" VarChar(1),
    "Name" VarChar(50),
    Constraint "PR_TypeCost" Primary Key ("ID_TypeCost")
);
