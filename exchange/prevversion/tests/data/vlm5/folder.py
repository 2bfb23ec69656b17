#!/usr/bin/env python3
# A database folder of the previous version for the import tests, printed as
# the description the pxlib fixture tool writes. The tables and their columns
# are described here; the rows come from the test as JSON (first argument;
# the tests add their rows themselves, see exchange/prevversion/tests/Vlm5Folder.h):
#   {"SubVlm.DB": [{"Code": 1, "OK": "ю", ...}, ...], ...,
#    "_omit": ["Rights.DB"], "_drop": {"Vlm.DB": ["Family"]}, "_codepage": 866}
# Columns a row leaves out are Null.
import json
import sys

I, N, D, L, BCD = "I", "N", "D", "L", "#"


def A(n=40):
    return ("A", n)


TABLES = {
    "SubVlm.DB": [("Code", I), ("OK", A(1)), ("Ixp21", I), ("IdentificationCode", A(25)), ("Ixp1", N), ("Ixp2", I),
                  ("Ixp3", N), ("Ixp4", N), ("Ixp5", N), ("Ixp11", N), ("Coord_system", I), ("Coord_param", A(20)),
                  ("Coord_definition", I), ("Flag1", L), ("Flag4", L), ("Perimetr", N), ("House", A(120)),
                  ("Num_Flat", A(10)), ("Num_GrpHouse", A(10)), ("Num_House", A(10)), ("ID_Street", I), ("S", N),
                  ("Public_area", N), ("Public_cut", N), ("Planshet", A(20)), ("ZarisNum", A(20)), ("PopSX", N),
                  ("PopS", N), ("XMin", N), ("YMin", N), ("XMax", N), ("YMax", N), ("Bring_X", N), ("CostTax", N),
                  ("DateCreate", D), ("CostMarket", N), ("DateDestroy", D), ("Doing", A(20)), ("Note", A(60)),
                  ("ID_Object", I), ("ID_Kuatu", A(10))],
    "Poligon.db": [("Code", I), ("SubVlm", I), ("PutNumber", (BCD, 2)), ("Number", (BCD, 2)), ("PntName", A(10)),
                   ("Litera", A(2)), ("SubLitera", A(2)), ("PntType", I), ("PntCount", I), ("X", N), ("Y", N),
                   ("Vector", I), ("Gradus", N), ("OpisMej", A(60)), ("OpisDel", A(60)), ("OpisAdr", A(60)),
                   ("SubVector", I), ("SubGradus", N), ("SubOpisMej", A(60)), ("SubOpisDel", A(60)),
                   ("SubOpisAdr", A(60)), ("ID_Point", I), ("ID_Polygon", I)],
    "PLAN.Db": [("Code", I), ("AliasPlan", I), ("NamePlan", A()), ("Groupe", I), ("S", N), ("P", N), ("Type6Zem", I),
                ("TypeUse6Zem", I), ("CentralPointY", N), ("Kof", N), ("OutText", A()), ("TypePlan", I),
                ("TypeUse", I), ("Styles", I), ("Fonts", A()), ("Color", I)],
    "SUBPLAN.Db": [("Code", I), ("AliasSubPlan", I), ("Flag", A(1)), ("SortNumber", (BCD, 2)), ("Number", (BCD, 2)),
                   ("X", N), ("Y", N), ("Z", N), ("LenLine", N)],
    "AGRO.Db": [("Code", I), ("AliasAgro", I), ("NameAgro", A()), ("S", N), ("P", N), ("UseAgro", I), ("Flag", A(1)),
                ("MoveX", N), ("MoveY", N)],
    "SUBAGRO.Db": [("Code", I), ("AliasSubAgro", I), ("Flag", A(1)), ("SortNumber", (BCD, 2)), ("Number", (BCD, 2)),
                   ("X", N), ("Y", N), ("Z", N), ("LenLine", N)],
    "SERVITUT.DB": [("Code", I), ("AliasCode", I), ("ID_TypeDoc", I), ("ID_TypeServitut", I),
                    ("ID_TypeLimitation", I), ("ID_TypePayment", I), ("CostServitut", N), ("S", N), ("P", N),
                    ("DocDate", D), ("DocNumber", A(20)), ("IdentCode", A(20)), ("ManName", A()), ("Note", A())],
    "PntOther.Db": [("Code", I), ("AliasOther", I), ("SortNumber", (BCD, 2)), ("X", N), ("Y", N)],
    "RESTRICT.DB": [("Code", I), ("AliasCode", I)],
    "ORENDA.DB": [("Code", I), ("AliasCode", I), ("FirstDate", D), ("Family", A()), ("Tax", N)],
    "MORTGAGE.DB": [("Code", I), ("AliasCode", I), ("FirstDate", D), ("LastDate", D), ("NumberDocument", A(20)),
                    ("Sum", N), ("CreditorCode", I)],
    "Rights.DB": [("Code", I), ("Code_SubVlm", I), ("Code_Vlm", I), ("Decision_Date", D), ("Date_Delete", D),
                  ("FlagParent", L)],
    "Vlm.DB": [("Code", I), ("Poligon", I), ("R_Date", D), ("R_Number", A(20)), ("Date", D), ("Sum", N),
               ("Flag3", L), ("TaxCode", A(12)), ("Family", A(60)), ("Name", A(40)), ("NameOld", A(40)),
               ("Country", I), ("ID_Kuatu", A(10)), ("ID_Street", I), ("NUM_HOUSE", A(10)),
               ("NUM_GRPHOUSE", A(10)), ("NUM_FLAT", A(10)), ("Adr_House", A(120)), ("Phone", A(20)),
               ("Citizenship", I), ("DateBirthes1", D), ("Code_TypeDoc", I), ("Pas_Serial", A(4)),
               ("Pas_Number", A(10)), ("Pas_DateV", D), ("PassportGiven", A(60)), ("Flag1", L), ("Pas_DateR", D),
               ("Act_TypeUses", A(120)), ("Personal", I), ("DateFirst", D), ("DateLast", D), ("Cut", A(20)),
               ("Code_TPerson", I), ("Poligon2", I), ("Adr_Sity", I), ("R_Name", I), ("ID_People", I),
               ("Act_Number", A(20)), ("Naznach", A(20)), ("ACT_PRAVO", A(60)), ("Flag2", L), ("Act_Date", D),
               ("Act_NumberR", A(10)), ("IdentificationsCode", A(20)), ("DateBirthes2", D), ("Date_Infill", D),
               ("DateBirthes3", D), ("Date_Reg", D)],
    "Cut.DB": [("Code", I), ("Alias", I), ("Date", D), ("Number", A(20)), ("Rigth", A(60)), ("Cut", A(10)),
               ("DateReg", D), ("DateCreate", D), ("DateDestroy", D), ("Name", A()), ("RegNumber", A(20))],
    "Duplicat.Db": [("Code", I), ("AliasCode", I), ("Date", D)],
    "Certific.Db": [("Code", I), ("AliasCode", I), ("Date", D), ("Serial", A(10)), ("Number", A(20))],
    "Registr.Db": [("Code", I), ("Code_Vlm", I), ("Decision_Date", D), ("Reg_NumTech", A(20)), ("PayDocDate", D),
                   ("PayDocNum", A(20)), ("ExpertDate", D), ("ExpertNumber", A(20)), ("ID_TypeTechDoc", I),
                   ("Code_Uses", I), ("AktRegDate", D), ("AktPassDate", D), ("AktRegBNum", A(20)),
                   ("AktRegRNum", A(20)), ("DocCertified", A(20)), ("Code_Take", I), ("SerRegCard", A(10)),
                   ("NumRegCard", A(20)), ("ID_TypeRight", I), ("ID_Doing", I), ("DateIn", D), ("RegNote", A()),
                   ("ChangesName", A())],
    "Allocation.Db": [("Code", I), ("Code_Vlm", I), ("Decision_Date", D), ("DateFirst", D), ("DateLast", D),
                      ("Act_TypeUses", A(120)), ("Code_Uses", I), ("R_Name", I), ("Decision_City", I),
                      ("Decision_Num", A(10)), ("Code_Take", I)],
    "Privilege.Db": [("Code", I), ("Code_Vlm", I), ("Reg_Date", D), ("Reg_Number", A(20)), ("Priv_Cut", A(10)),
                     ("Reg_Type", I), ("Priv_Type", I)],
    "Ministry.DB": [("Code", I), ("Name", A())],
    "city.DB": [("Code", I), ("City", A()), ("AccepDecision", A()), ("Region", A()), ("Area", A()), ("WriteBN", A()),
                ("Boss", A()), ("WithGrounds", A()), ("Uprav", A(20)), ("LandBoss", A())],
    "STREETS.Db": [("Code_Streets", I), ("ID_Kuatu", A(10)), ("NameStreet", A()), ("NAMEWHOM", A()),
                   ("CODE_INDEX", A(10)), ("NOTE", A()), ("TypeStreet", I)],
    "Naz.DB": [("Code", I), ("Name", A()), ("Address", A()), ("Phone", A(20)), ("FIO_whum", A()), ("ID_Firms", I)],
    "FIRMS.Db": [("ID_Firm", I), ("Name_who", A()), ("NameSmall", A()), ("Name_whom", A()), ("Name_towhom", A()),
                 ("Address", A()), ("Phone", A(20)), ("ID_Number", A(12)), ("ID_Certificate", A(20)), ("PDV", L),
                 ("ID_TaxPDV", A(20))],
    "Road.DB": [("Code", I), ("AliasCode", I), ("X1", N), ("Y1", N)],
    "PLANNOTE.Db": [("Code", I), ("AliasPlanNote", I), ("X", N), ("Y", N)],
    "Buildings.Db": [("Code", I), ("ID_Plan", I), ("Type", I), ("Wear", N), ("M_Walls", I), ("DateBuilding", D)],
    "Floors.Db": [("Code", I), ("ID_Plan", I), ("ID_Type", I), ("Floor", I), ("Area", N), ("NameRoom", A()),
                  ("Note", A()), ("Flag", A(1))],
    "KSP.DB": [("Code", I), ("Code_KSP", I), ("Name_KSP", A()), ("Phone", A(20)), ("Address", A()),
               ("PeopleComplite", I), ("AreaComplite", N), ("PeopleOut", I), ("AreaOut", N), ("ID_Firm", I),
               ("Area", N)],
    "Note.Db": [("Code", I), ("SubVlm", I), ("Note", A()), ("Type", I), ("X", N), ("Y", N), ("PntTypes", I),
                ("Fonts", A()), ("Size", I), ("S", N), ("P", N)],
    "PntNote.Db": [("Code", I), ("AliasNote", I), ("SortNumber", (BCD, 2))],
    "PntTypes.Db": [("Code", I), ("PntTypes", I), ("Name", A()), ("TextSymbol", A(4)), ("Buffer", N), ("Symbol", I)],
}


def field(name, kind):
    if isinstance(kind, tuple):
        return {"name": name, "type": kind[0], "len": kind[1]}
    return {"name": name, "type": kind}


def main():
    spec = json.loads(sys.argv[1]) if len(sys.argv) > 1 else {}
    omit = set(spec.get("_omit", []))
    drop = spec.get("_drop", {})
    names = spec.get("_names", {})  # a file written under another letter case
    codepage = spec.get("_codepage", 1251)
    tables = []
    for file, columns in TABLES.items():
        if file in omit:
            continue
        columns = [c for c in columns if c[0] not in drop.get(file, [])]
        rows = [[r.get(name) for name, _ in columns] for r in spec.get(file, [])]
        tables.append({"file": names.get(file, file), "codepage": codepage,
                       "fields": [field(n, k) for n, k in columns], "rows": rows})
    print(json.dumps({"tables": tables}, ensure_ascii=False))


main()
