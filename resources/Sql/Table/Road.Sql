Create Table "Road" (
    "ID_Road" Int Identity Not Null,
    "ID_Object" Int Not Null,
    "X1" Float,
    "Y1" Float,
    "X2" Float,
    "Y2" Float,
    "Height" Float,
    "Area" Float,
    Constraint "PR_Road" Primary Key ("ID_Road")
);
Create Index "IX_Road_ID_Object" On "Road" ("ID_Object");
