Create Table "ObjShp" (
    "ID_Object" Int Not Null,
    "Polygon" Image,
    "VlmType" Int,
    "ObjType" Int,
    "ObjXmin" Float,
    "ObjYmin" Float,
    "ObjXmax" Float,
    "ObjYmax" Float,
    "ObjParts" Int,
    "ObjPoints" Int,
    Constraint "PR_ObjShp" Primary Key ("ID_Object")
);
Create Index "SE_ObjShp_Extent" On "ObjShp" ("ObjXmin", "ObjXmax", "ObjYmin", "ObjYmax");
