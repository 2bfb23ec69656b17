Create Table "Cards" (
    "ID_Cards" Int Identity Not Null,
    "ID_RepCard" Int,
    "ID_Status" Int,
    "IKN" VarChar(30),
    "ID_Performer" Int,
    Constraint "PR_Cards" Primary Key ("ID_Cards")
);
