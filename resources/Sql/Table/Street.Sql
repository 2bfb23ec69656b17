Create Table "Street" (
    "ID_Street" Int Identity Not Null,
    "ID_Kuatu" VarChar(10),
    "ID_TypeStreet" Int,
    "NameStreet" VarChar(100),
    "NameWhom" VarChar(100),
    "ID_Index" VarChar(20),
    "Note" VarChar(100),
    Constraint "PR_Street" Primary Key ("ID_Street")
);
