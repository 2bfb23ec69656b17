-- The parcel shape record keeps its polygon as a binary blob.
Create Table If Not Exists "ObjShp" (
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

Alter Table "ObjShp" Alter Column "Polygon" Image;
