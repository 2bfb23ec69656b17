Create Table "LeaseVector" (
    "ID_LeaseVector" Int Identity Not Null,
    "ID_LeasePoint" Int Not Null,
    "Litera" VarChar(5),
    "Vector" Int,
    "Gradus" Int,
    "OpisMej" VarChar(150),
    "OpisAdr" VarChar(100),
    "OpisDel" VarChar(50),
    Constraint "PR_LeaseVector" Primary Key ("ID_LeaseVector")
);
Create Index "IX_LeaseVector_ID_LeasePoint" On "LeaseVector" ("ID_LeasePoint");
