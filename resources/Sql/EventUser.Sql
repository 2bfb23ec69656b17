Create Table "EventUser" (
    "ID_EventUser" Int Identity Not Null,
    "ID_Access" Int,
    "OS" VarChar(100),
    "Computer" VarChar(20),
    "Screen" VarChar(20),
    "Login" VarChar(20),
    "Name" VarChar(100),
    "DateIn" DateTime,
    "DateOut" DateTime,
    Constraint "PR_EventUser" Primary Key ("ID_EventUser")
);
