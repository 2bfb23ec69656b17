Create Table "Access" (
    "ID_Access" Int Identity Not Null,
    "ID_Status" Int,
    "ID_Role" Int,
    "Login" VarChar(20),
    "Password" VarChar(20),
    "Name" VarChar(200),
    "DateCreate" DateTime,
    "DateEdit" DateTime,
    "PasswordHash" VarChar(160),
    Constraint "PR_Access" Primary Key ("ID_Access")
);
