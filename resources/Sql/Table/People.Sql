Create Table "People" (
    "ID_People" Int Identity Not Null,
    "Family" VarChar(200) Not Null,
    "Family2" VarChar(200),
    "Family3" VarChar(200),
    "ID_Country" Int,
    "ID_Street" Int,
    "Num_House" VarChar(20),
    "Num_GrpHouse" VarChar(20),
    "Num_Flat" VarChar(20),
    "Address" VarChar(200),
    "Phone" VarChar(50),
    "Citizenship" Int,
    "Pas_Serial" VarChar(5),
    "Pas_Number" VarChar(20),
    "Pas_Date" DateTime,
    "Pas_Take" VarChar(200),
    "DateBirthes" DateTime,
    "ID_Kuatu" VarChar(10),
    "ID_TypeDoc" Int,
    "Taxcode" VarChar(12),
    "Numdriver" VarChar(20),
    Constraint "PR_People" Primary Key ("ID_People")
);
Create Index "SE_People_Name" On "People" ("Family");
Create Index "SE_People_ID" On "People" ("Taxcode");
