Create Table "Uses" (
    "ID_Uses" Int Identity Not Null,
    "Name" VarChar(250),
    Constraint "PR_Uses" Primary Key ("ID_Uses")
);
