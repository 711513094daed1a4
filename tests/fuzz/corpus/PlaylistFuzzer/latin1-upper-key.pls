[playlist]
numberofentries=2
FILE1 = https://a.example/live.aac
Title1=Café
File2=http://b.example/
Length1=-1
Version=2
