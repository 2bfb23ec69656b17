Create Table "Country" (
    "ID_Country" Int Not Null,
    "Name" VarChar(100),
    "Flag" Int,
    Constraint "PR_Country" Primary Key ("ID_Country")
);
