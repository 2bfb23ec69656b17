Create Table "TypeBlank" (
    "ID_TypeBlank" Int Not Null,
    "Name" VarChar(200),
    Constraint "PR_TypeBlank" Primary Key ("ID_TypeBlank")
);
