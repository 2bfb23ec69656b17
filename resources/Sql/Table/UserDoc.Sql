Create Table "UserDoc" (
    "ID_UserDoc" Int Identity Not Null,
    "ID_User" Int Not Null,
    "Name" VarChar(250),
    "DocDate" DateTime,
    "DocNumber" VarChar(20),
    "RegDate" DateTime,
    "RegNumber" VarChar(20),
    "Note" VarChar(250),
    "Part" VarChar(10),
    "DateFirst" DateTime Not Null,
    "DateLast" DateTime,
    "Right" VarChar(255),
    "AttachDoc" VarChar(250),
    Constraint "PR_UserDoc" Primary Key ("ID_UserDoc")
);
Create Index "IX_UserDoc_ID_User" On "UserDoc" ("ID_User");
