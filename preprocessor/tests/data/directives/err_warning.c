#warning look   out
x
