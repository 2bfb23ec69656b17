Create Table "TypeStatus" (
    "ID_TypeStatus" Int Not Null,
    "Name" VarChar(100),
    "RegCardSum" Float,
    "TechDocSum" Float,
    "GosAktSum" Float,
    Constraint "PR_TypeStatus" Primary Key ("ID_TypeStatus")
);

-- States of registration cards: the counters S1 to S4 of the card statistics
-- are the cards in these states.
Insert Into "TypeStatus" ("ID_TypeStatus", "Name") Values (1, 'База');
Insert Into "TypeStatus" ("ID_TypeStatus", "Name") Values (2, 'Брак');
Insert Into "TypeStatus" ("ID_TypeStatus", "Name") Values (3, 'Возврат');
Insert Into "TypeStatus" ("ID_TypeStatus", "Name") Values (4, 'Репликация');
