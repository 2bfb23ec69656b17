Create Table "TypeUser" (
    "ID_TypeUser" Int Identity Not Null,
    "Name" VarChar(100),
    Constraint "PR_TypeUser" Primary Key ("ID_TypeUser")
);
