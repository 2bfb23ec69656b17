Create Table "TypeState" (
    "ID_TypeState" Int Not Null,
    "Name" VarChar(100),
    Constraint "PR_TypeState" Primary Key ("ID_TypeState")
);
