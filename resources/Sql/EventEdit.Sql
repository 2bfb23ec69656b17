Create Table "EventEdit" (
    "ID_EventUser" Int Not Null,
    "ID_TypeEvent" Int,
    "ID_Code" Int,
    "DateEdit" DateTime Not Null,
    "TableName" VarChar(20),
    "Note" VarChar(200),
    "ID_EventEdit" Int Identity Not Null,
    Constraint "PR_EventEdit" Primary Key ("ID_EventEdit")
);
Create Index "IX_EventEdit_ID_EventUser" On "EventEdit" ("ID_EventUser");
