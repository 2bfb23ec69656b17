Create Table "Bank" (
    "ID_Bank" Int Not Null,
    "Name" VarChar(200),
    "Created" DateTime,
    "Edited" DateTime,
    Constraint "PR_Bank" Primary Key ("ID_Bank")
);
