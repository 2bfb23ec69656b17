Create Table "Role" (
    "ID_Role" Int Identity Not Null,
    "Name" VarChar(100),
    "Note" VarChar(250),
    Constraint "PR_Role" Primary Key ("ID_Role")
);
