Create Table "OwnerLnk" (
    "ID_Owner" Int Not Null,
    "ID_Code" Int Not Null,
    "Name" VarChar(200),
    Constraint "PR_OwnerLnk" Primary Key ("ID_Owner", "ID_Code")
);
