Create Table "UserRec" (
    "ID_User" Int Identity Not Null,
    "ID_Object" Int Not Null,
    "ID_Type" Int Not Null,
    "ID_Firm" Int,
    "ID_People" Int,
    "ID_Decision" Int,
    "Part" VarChar(10),
    "DateFirst" DateTime Not Null,
    "DateLast" DateTime,
    "ID_TypePerson" Int,
    "ID_TypeLim" Int,
    "ID_TypeServ" Int,
    "ID_Uses" Int,
    "Cost" Float,
    "ID_TypePay" Int,
    "Termin" VarChar(20),
    "ID_TypePrivate" Int,
    "ID_TypeOwner" Int,
    "NameUser" VarChar(200),
    Constraint "PR_UserRec" Primary Key ("ID_User")
);
Create Index "SE_UserRec_People" On "UserRec" ("ID_People");
Create Index "SE_UserRec_Firm" On "UserRec" ("ID_Firm");
Create Index "SE_UserRec_Decision" On "UserRec" ("ID_Decision");
Create Index "SE_UserRec_Object_Decision" On "UserRec" ("ID_Object", "ID_Decision");
Create Index "SE_UserRec_Uses" On "UserRec" ("ID_Uses");
