Create Table "TypeServ" (
    "ID_TypeServ" Int Not Null,
    "Name" VarChar(200),
    Constraint "PR_TypeServ" Primary Key ("ID_TypeServ")
);
