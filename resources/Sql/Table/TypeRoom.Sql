Create Table "TypeRoom" (
    "ID_TypeRoom" Int Not Null,
    "Name" VarChar(100),
    Constraint "PR_TypeRoom" Primary Key ("ID_TypeRoom")
);
