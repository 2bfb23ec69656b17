Create Table "TypeRight" (
    "ID_TypeRight" Int Not Null,
    "Name" VarChar(100),
    Constraint "PR_TypeRight" Primary Key ("ID_TypeRight")
);
