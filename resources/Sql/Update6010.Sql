-- Real-estate objects with their owners and encumbrances.
Create Table If Not Exists "Building" (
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

Create Table If Not Exists "BuildingLnk" (
    "ID_Building" Int Not Null,
    "ID_Land" Int Not Null,
    "Name" VarChar(200),
    "IKN" VarChar(50),
    "Area" Float,
    Constraint "PR_BuildingLnk" Primary Key ("ID_Building", "ID_Land")
);

Create Table If Not Exists "BuildingSrv" (
    "ID_BuildingSrv" Int Identity Not Null,
    "ID_Building" Int,
    "ID_TypeServ" Int,
    "ID_TypeTermin" Int,
    "DateFirst" DateTime,
    "DateLast" DateTime,
    "ID_TypeDec" Int,
    "ID_Decision" Int,
    "Reg_Date" DateTime,
    "Reg_Number" VarChar(10),
    "ID_TypeUser" Int,
    "ID_Firm" Int,
    "ID_People" Int,
    "Cost" Float,
    "Area" Float,
    "Note" VarChar(200),
    Constraint "PR_BuildingSrv" Primary Key ("ID_BuildingSrv")
);
Create Index If Not Exists "SE_BuildingSrv" On "BuildingSrv" ("ID_Building", "DateFirst");

Create Table If Not Exists "Owner" (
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
Create Index If Not Exists "SE_Owner" On "Owner" ("ID_Building", "DateFirst");

Create Table If Not Exists "OwnerDoc" (
    "ID_OwnerDoc" Int Identity Not Null,
    "ID_Owner" Int,
    "DateTake" DateTime,
    "ID_TypeBlank" Int,
    "NOTE" VarChar(250),
    "AttachDoc" VarChar(250),
    Constraint "PR_OwnerDoc" Primary Key ("ID_OwnerDoc")
);
Create Index If Not Exists "SE_OwnerDoc" On "OwnerDoc" ("ID_Owner", "DateTake");

Create Table If Not Exists "OwnerLnk" (
    "ID_Owner" Int Not Null,
    "ID_Code" Int Not Null,
    "Name" VarChar(200),
    Constraint "PR_OwnerLnk" Primary Key ("ID_Owner", "ID_Code")
);

Create Table If Not Exists "Pledge" (
    "ID_Pledge" Int Identity Not Null,
    "ID_Building" Int,
    "ID_Bank" Int,
    "DateFirst" DateTime,
    "DateLast" DateTime,
    "Reg_Date" DateTime,
    "Reg_Number" VarChar(10),
    "Cost" Float,
    "Area" Float,
    "Note" VarChar(200),
    Constraint "PR_Pledge" Primary Key ("ID_Pledge")
);
Create Index If Not Exists "SE_Pledge" On "Pledge" ("ID_Building", "DateFirst");

Create Table If Not Exists "Restriction" (
    "ID_Restriction" Int Identity Not Null,
    "ID_Building" Int,
    "ID_TypeLim" Int,
    "ID_TypeDec" Int,
    "ID_Decision" Int,
    "ID_TypeTermin" Int,
    "DateFirst" DateTime,
    "DateLast" DateTime,
    "Reg_Date" DateTime,
    "Reg_Number" VarChar(10),
    "ID_TypeUser" Int,
    "ID_Firm" Int,
    "ID_People" Int,
    "Area" Float,
    "Note" VarChar(200),
    Constraint "PR_Restriction" Primary Key ("ID_Restriction")
);
Create Index If Not Exists "SE_Restriction" On "Restriction" ("ID_Building", "DateFirst");

