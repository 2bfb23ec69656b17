-- Categories without a group belong to none.
Update "TypeLand" Set "ID_Type" = 0 Where "ID_Type" Is Null;
