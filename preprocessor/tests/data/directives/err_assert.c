#assert 2 > 3
#assert 3 > 2
x
