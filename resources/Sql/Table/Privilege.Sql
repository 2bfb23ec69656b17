Create Table "Privilege" (
    "ID_Privilege" Int Identity Not Null,
    "ID_User" Int,
    "ID_TypeDec" Int,
    "Reg_Date" DateTime,
    "Reg_Number" VarChar(50),
    "ID_TypePriv" Int,
    "ID_Decision" Int,
    "Part" VarChar(10),
    "Date_First" DateTime,
    "Date_Last" DateTime,
    "Flag" VarChar(1),
    Constraint "PR_Privilege" Primary Key ("ID_Privilege")
);
Create Index "IX_Privilege_ID_User" On "Privilege" ("ID_User");
