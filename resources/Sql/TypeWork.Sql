Create Table "TypeWork" (
    "ID_TypeWork" Int Not Null,
    "Name" VarChar(200),
    Constraint "PR_TypeWork" Primary Key ("ID_TypeWork")
);
