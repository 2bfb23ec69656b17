Create Table "Building" (
    "ID_Building" Int Identity Not Null,
    "ID_Object" Int,
    "ID_State" Int,
    "ID_Type" Int,
    "Name" VarChar(100),
    "Address" VarChar(200),
    "Area" Float,
    "ID_IKN" VarChar(50),
    "ID_Street" Int,
    "Num_House" VarChar(20),
    "Num_Grphouse" VarChar(20),
    "Num_Flat" VarChar(20),
    "Color" Int,
    "DateTax" DateTime,
    "DateMarket" DateTime,
    "CostTax" Float,
    "CostMarket" Float,
    "Ok" VarChar(1),
    "Note" Text,
    "Floor" Int,
    "Barcode" VarChar(20),
    Constraint "PR_Building" Primary Key ("ID_Building")
);
Create Index "SE_Building_Barcode" On "Building" ("Barcode");
Create Index "SE_Building_Object" On "Building" ("ID_Object");
Create Index "SE_Building_IKN" On "Building" ("ID_IKN");
Create Index "SE_Building_Address" On "Building" ("Address");
Create Index "SE_Building_Name" On "Building" ("Name");
Create Index "SE_Building_Area" On "Building" ("Area");
Create Index "SE_Building_Ok" On "Building" ("Ok");
