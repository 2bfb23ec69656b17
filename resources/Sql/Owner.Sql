Create Table "Owner" (
    "ID_Owner" Int Identity Not Null,
    "ID_Building" Int,
    "ID_Type" Int,
    "ID_Firm" Int,
    "ID_People" Int,
    "ID_Decision" Int,
    "Part" VarChar(10),
    "DateFirst" DateTime,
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
    Constraint "PR_Owner" Primary Key ("ID_Owner")
);
Create Index "SE_Owner" On "Owner" ("ID_Building", "DateFirst");
