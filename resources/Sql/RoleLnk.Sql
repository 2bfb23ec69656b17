Create Table "RoleLnk" (
    "ID_Role" Int Not Null,
    "ID_TypeRole" Int Not Null,
    Constraint "PR_RoleLnk" Primary Key ("ID_Role", "ID_TypeRole")
);

-- A new database gets the login "sa" in one role with every right, so that
-- its first user can open the registers and the administration. A database
-- that already has logins or roles is left as it is.
Insert Into "Access" ("ID_Access", "ID_Status", "ID_Role", "Login", "Name")
    Select 1, 1, 1, 'sa', 'Администратор'
    Where Not Exists (Select 1 From "Access") And Not Exists (Select 1 From "Role")
      And Not Exists (Select 1 From "RoleLnk");
Insert Into "Role" ("ID_Role", "Name", "Note")
    Select 1, 'Администраторы', 'Все права'
    Where Not Exists (Select 1 From "Role") And Not Exists (Select 1 From "RoleLnk")
      And (Select Count(*) From "Access") = 1
      And Exists (Select 1 From "Access" Where "ID_Access" = 1 And "ID_Role" = 1 And "Login" = 'sa');
Insert Into "RoleLnk" ("ID_Role", "ID_TypeRole")
    Select 1, "ID_TypeRole" From "TypeRole"
    Where Not Exists (Select 1 From "RoleLnk")
      And (Select Count(*) From "Role") = 1
      And Exists (Select 1 From "Role" Where "ID_Role" = 1 And "Name" = 'Администраторы')
      And (Select Count(*) From "Access") = 1
      And Exists (Select 1 From "Access" Where "ID_Access" = 1 And "ID_Role" = 1 And "Login" = 'sa');
