Create Table "Decision" (
    "ID_Decision" Int Identity Not Null,
    "ID_Kuatu" VarChar(10) Not Null,
    "Name" VarChar(255) Not Null,
    "Dec_Date" DateTime,
    "Dec_Num" VarChar(10),
    "Blank_Num" VarChar(20),
    "ID_Typeorgan" Int,
    "ID_Firm" Int,
    "ID_People" Int,
    "Area" Float,
    "Cost" Float,
    Constraint "PR_Decision" Primary Key ("ID_Decision")
);
Create Index "SE_Decision_Date" On "Decision" ("Dec_Date");
Create Index "SE_Decision_Name" On "Decision" ("Name");
Create Index "SE_Decision_Num" On "Decision" ("Dec_Num");
