-- The classifier rows a new register starts with, written in the transaction
-- that creates its tables; a database that already holds the register never
-- runs this script. Only rows whose key, code or text the program itself
-- relies on are here: everything else in these directories is the office's.

-- Holder kinds (forms of ownership, "Форма собственности" of the holder card).
-- The key decides the subject: 1 to 3 a natural person, 4 and above a legal
-- entity (ID_TypeUser True). Number is the form-of-ownership code of the IN4
-- exchange files ("1.1" to "4.3" read as kinds 1 to 11). ID_TypeRight 2 marks
-- joint ownership in shares (2 and 5), where each holder's share is entered;
-- 3 and 6 are joint ownership and need two holders or more. Kind 11 makes a
-- registration card's subject kind 4.
Insert Into "TypeOwner" ("ID_TypeOwner", "Number", "Name", "ID_TypeUser", "ID_TypeRight") Values (1, '1.1', 'Физическое лицо', False, 1);
Insert Into "TypeOwner" ("ID_TypeOwner", "Number", "Name", "ID_TypeUser", "ID_TypeRight") Values (2, '1.2', 'Совместная частичная собственность физических лиц', False, 2);
Insert Into "TypeOwner" ("ID_TypeOwner", "Number", "Name", "ID_TypeUser", "ID_TypeRight") Values (3, '1.3', 'Совместная собственность физических лиц', False, 1);
Insert Into "TypeOwner" ("ID_TypeOwner", "Number", "Name", "ID_TypeUser", "ID_TypeRight") Values (4, '2.1', 'Юридическое лицо', True, 1);
Insert Into "TypeOwner" ("ID_TypeOwner", "Number", "Name", "ID_TypeUser", "ID_TypeRight") Values (5, '2.2', 'Совместная частичная собственность юридических лиц', True, 2);
Insert Into "TypeOwner" ("ID_TypeOwner", "Number", "Name", "ID_TypeUser", "ID_TypeRight") Values (6, '2.3', 'Совместная собственность юридических лиц', True, 1);
Insert Into "TypeOwner" ("ID_TypeOwner", "Number", "Name", "ID_TypeUser", "ID_TypeRight") Values (7, '3.1', 'Юридическое лицо', True, 1);
Insert Into "TypeOwner" ("ID_TypeOwner", "Number", "Name", "ID_TypeUser", "ID_TypeRight") Values (8, '3.2', 'Юридическое лицо', True, 1);
Insert Into "TypeOwner" ("ID_TypeOwner", "Number", "Name", "ID_TypeUser", "ID_TypeRight") Values (9, '4.1', 'Юридическое лицо', True, 1);
Insert Into "TypeOwner" ("ID_TypeOwner", "Number", "Name", "ID_TypeUser", "ID_TypeRight") Values (10, '4.2', 'Юридическое лицо', True, 1);
Insert Into "TypeOwner" ("ID_TypeOwner", "Number", "Name", "ID_TypeUser", "ID_TypeRight") Values (11, '4.3', 'Юридическое лицо', True, 1);

-- Kinds of subject of registration cards, restrictions and leases: below 3 a
-- natural person, above 2 a legal entity; a holder becomes kind 1 or 3.
Insert Into "TypeUser" ("ID_TypeUser", "Name") Values (1, 'Физическое лицо');
Insert Into "TypeUser" ("ID_TypeUser", "Name") Values (3, 'Юридическое лицо');

-- Forms of the right of state acts and registration cards: the right's text
-- of an imported state act gives the key; the printed state act is chosen by
-- "власності" or "постійного" in the name. 12 is a new card's and act's form.
Insert Into "TypeLegal" ("ID_TypeLegal", "Name") Values (11, 'приватної власності на землю');
Insert Into "TypeLegal" ("ID_TypeLegal", "Name") Values (12, 'власності на землю');
Insert Into "TypeLegal" ("ID_TypeLegal", "Name") Values (13, 'постійного користування землею');
Insert Into "TypeLegal" ("ID_TypeLegal", "Name") Values (14, 'колективної власності на землю');
Insert Into "TypeLegal" ("ID_TypeLegal", "Name") Values (21, 'тимчасового користування');
Insert Into "TypeLegal" ("ID_TypeLegal", "Name") Values (22, 'оренди землі');

-- Identity documents: 1 is a new person's, printed as "ПВ" in the exchange
-- files and the registration card.
Insert Into "TypeDoc" ("ID_TypeDoc", "Name", "NameSmall1", "NameSmall2", "Serial", "Number", "Given") Values (1, 'Паспорт', 'ПВ', 'ПВ', True, True, True);

-- Grounds of a decision: the short codes the exchange files carry ("РС" for a
-- decision without a kind) and the registration card prints, named by the
-- words the import puts before a decision's name.
Insert Into "TypeDec" ("ID_TypeDec", "Name", "NameSmall1", "NameSmall2") Values (1, 'рішення сесії', 'РС', 'РС');
Insert Into "TypeDec" ("ID_TypeDec", "Name", "NameSmall1", "NameSmall2") Values (2, 'розпорядження голови', 'РА', 'РА');

-- Purposes of land use by their IN4 codes and the kinds of use the import
-- gives a holder for them (1.2 kind 4, 2.1 kind 5, 1.2 with 1.8 kind 6); the
-- office names them.
Insert Into "TypeUses" ("ID_TypeUses", "Number") Values (1, '1.2');
Insert Into "TypeUses" ("ID_TypeUses", "Number") Values (2, '1.8');
Insert Into "TypeUses" ("ID_TypeUses", "Number") Values (3, '2.1');
Insert Into "Uses" ("ID_Uses", "Name") Values (4, '1.2');
Insert Into "Uses" ("ID_Uses", "Name") Values (5, '2.1');
Insert Into "Uses" ("ID_Uses", "Name") Values (6, '1.2, 1.8');
Insert Into "UsesLnk" ("ID_Uses", "ID_TypeUses") Values (4, 1);
Insert Into "UsesLnk" ("ID_Uses", "ID_TypeUses") Values (5, 3);
Insert Into "UsesLnk" ("ID_Uses", "ID_TypeUses") Values (6, 1);
Insert Into "UsesLnk" ("ID_Uses", "ID_TypeUses") Values (6, 2);

-- Boundary letters, handed out to a parcel's neighbours in the order of the
-- key (Ukrainian alphabet order): the first neighbour gets "А", the next one
-- the letter after the largest the parcel uses.
Insert Into "TypeLitera" ("Litera") Values ('А');
Insert Into "TypeLitera" ("Litera") Values ('Б');
Insert Into "TypeLitera" ("Litera") Values ('В');
Insert Into "TypeLitera" ("Litera") Values ('Г');
Insert Into "TypeLitera" ("Litera") Values ('Ґ');
Insert Into "TypeLitera" ("Litera") Values ('Д');
Insert Into "TypeLitera" ("Litera") Values ('Е');
Insert Into "TypeLitera" ("Litera") Values ('Є');
Insert Into "TypeLitera" ("Litera") Values ('Ж');
Insert Into "TypeLitera" ("Litera") Values ('З');
Insert Into "TypeLitera" ("Litera") Values ('И');
Insert Into "TypeLitera" ("Litera") Values ('І');
Insert Into "TypeLitera" ("Litera") Values ('Ї');
Insert Into "TypeLitera" ("Litera") Values ('Й');
Insert Into "TypeLitera" ("Litera") Values ('К');
Insert Into "TypeLitera" ("Litera") Values ('Л');
Insert Into "TypeLitera" ("Litera") Values ('М');
Insert Into "TypeLitera" ("Litera") Values ('Н');
Insert Into "TypeLitera" ("Litera") Values ('О');
Insert Into "TypeLitera" ("Litera") Values ('П');
Insert Into "TypeLitera" ("Litera") Values ('Р');
Insert Into "TypeLitera" ("Litera") Values ('С');
Insert Into "TypeLitera" ("Litera") Values ('Т');
Insert Into "TypeLitera" ("Litera") Values ('У');
Insert Into "TypeLitera" ("Litera") Values ('Ф');
Insert Into "TypeLitera" ("Litera") Values ('Х');
Insert Into "TypeLitera" ("Litera") Values ('Ц');
Insert Into "TypeLitera" ("Litera") Values ('Ч');
Insert Into "TypeLitera" ("Litera") Values ('Ш');
Insert Into "TypeLitera" ("Litera") Values ('Щ');
Insert Into "TypeLitera" ("Litera") Values ('Ь');
Insert Into "TypeLitera" ("Litera") Values ('Ю');
Insert Into "TypeLitera" ("Litera") Values ('Я');
