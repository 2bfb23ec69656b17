Create Table "Export" (
    "Name" VarChar(10) Not Null,
    "DataBase" VarChar(20),
    "FieldName" VarChar(20),
    "Note" VarChar(250),
    "Size" Int,
    "Flag" VarChar(1),
    Constraint "PR_Export" Primary Key ("Name")
);
Create Index "SE_Export" On "Export" ("DataBase", "FieldName");
