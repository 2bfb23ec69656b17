Create Table "TypeVisit" (
    "ID_TypeVisit" Int Not Null,
    "Name" VarChar(200),
    Constraint "PR_TypeVisit" Primary Key ("ID_TypeVisit")
);
