Create Table "TypeWorking" (
    "ID_TypeWorking" Int Not Null,
    "Name" VarChar(200),
    Constraint "PR_TypeWorking" Primary Key ("ID_TypeWorking")
);
