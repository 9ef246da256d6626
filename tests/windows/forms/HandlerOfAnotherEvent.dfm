object F: THandlerOfAnotherEvent
  OnShow = Click
  object Button: TButton
  end
end
