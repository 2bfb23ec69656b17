misto.exe
