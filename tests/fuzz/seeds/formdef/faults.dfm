object Form1: TForm1
  Left = 1
  left = 2
  Name = 'unterminated
  Set = [a, b
  Data = { 0A5
  object Child: TChild
  end
  object child: TChild
  end
end
end
